#include "app/AppInfo.h"

#include <iostream>

int main()
{
    std::cout << AppInfo::Title << ' ' << AppInfo::Version() << '\n' << AppInfo::Usage();
    return 0;
}
