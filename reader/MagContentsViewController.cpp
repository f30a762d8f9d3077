#include "reader/MagContentsViewController.h"

MagContentsViewController::MagContentsViewController(uint32_t magID)
    : magID_(magID)
{
}
