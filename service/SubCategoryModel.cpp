#include "service/SubCategoryModel.h"
