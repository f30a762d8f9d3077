#include "share/MicroblogAdapter.h"

void MicroblogAdapter::microblogSendMethodWithText(const std::string&, std::shared_ptr<const platform::Image>, int) {}
