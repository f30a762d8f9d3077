#include "service/MagazinePopularModel.h"
