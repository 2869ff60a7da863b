#pragma once

#include "rules/DesignTypes.h"

#include <array>

// The design of the quiz window as data: one row a control, in creation order, read like
// a form file. Building the window reads these rows; the handlers only address controls by name.

extern const WindowDesign Form1Window;
extern const std::array<ControlDesign, 12> Form1Controls;
