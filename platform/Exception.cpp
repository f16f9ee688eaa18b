#include "platform/Exception.h"

#include <cstring>

std::string SystemReason(int errorNumber)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    return text;
}
