#pragma once
// Whether the program runs on 64-bit Windows: a 32-bit build asks Windows
// (false where Windows lacks the question); the 64-bit build always is.
bool IsWow64();
