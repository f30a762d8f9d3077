#include "service/IndexSlideModel.h"
