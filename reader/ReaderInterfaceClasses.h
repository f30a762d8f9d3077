#pragma once

// Registers every class of the reader that the interface files name.
void registerReaderInterfaceClasses();
