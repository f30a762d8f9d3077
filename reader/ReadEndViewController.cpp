#include "reader/ReadEndViewController.h"
