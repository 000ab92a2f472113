#pragma once
// Which standard icon a message box shows. The icon handle of another
// process says nothing here (Wine hands each process its own copy of a
// system icon, and GetIconInfo refuses another process's icon), so the icon
// is told by its pixels: the icon control's area of the screen is compared
// with each standard icon drawn by this process at the same size over the
// same background.
#include <windows.h>

#include <ostream>

enum class BoxIcon { None, Exclamation, Question, Information, Hand, Unknown };
const char* DescribeBoxIcon(BoxIcon icon);
inline std::ostream& operator<<(std::ostream& out, BoxIcon icon) { return out << DescribeBoxIcon(icon); }

// Unknown while the control is covered, not yet painted or shows another icon.
BoxIcon MatchStandardIcon(HWND iconStatic);
