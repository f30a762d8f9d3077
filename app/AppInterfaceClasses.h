#pragma once

// Registers every class of the storefront, the reader and sharing that the
// interface files name. The process entry calls it before the launch.
void registerAppInterfaceClasses();
