#pragma once

// Registers the storefront's screens, pages and cells for the interface
// files that name them.
void registerStorefrontInterfaceClasses();
