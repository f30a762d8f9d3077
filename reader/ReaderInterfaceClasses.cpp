/*
 * Hands the reader's two view classes to the platform's interface class macro in one call.
 */
#include "reader/ReaderInterfaceClasses.h"

#include "platform/ui/InterfaceClasses.h"
#include "reader/MagContentsViewCell.h"
#include "reader/PicViewController.h"

void registerReaderInterfaceClasses()
{
    PELORA_INTERFACE_CLASS(MagContentsViewCell);
    PELORA_INTERFACE_CLASS(PicViewController);
}
