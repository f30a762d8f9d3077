#include "service/MainCategoryModel.h"
