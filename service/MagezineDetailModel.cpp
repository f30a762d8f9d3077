#include "service/MagezineDetailModel.h"
