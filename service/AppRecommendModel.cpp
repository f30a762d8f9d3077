#include "service/AppRecommendModel.h"
