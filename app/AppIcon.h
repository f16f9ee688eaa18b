#pragma once
// The program's icon, drawn in code (the same picture as pictobind.svg), so
// that the window has it without an image plug-in.

#include <QIcon>

QIcon MakeAppIcon();
