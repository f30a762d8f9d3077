#include "service/McategoryRecommendsModel.h"
