#pragma once
// Everything setup mode does after start-up: 0 when it ran to its end (the
// exit status it set tells how), 1 when the user stopped it.
int RunSetupFlow();
