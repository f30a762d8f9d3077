#include "service/NewPubsModel.h"
