#pragma once
// Everything setup mode does after start-up: 0 after a completed setup,
// 1 when the user stopped it.
int RunSetupFlow();
