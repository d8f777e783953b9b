#pragma once
// A driver for the desktop smoke test. With VELMORA_SMOKE set to a folder it
// fills the server and user logins (VELMORA_SMOKE_SERVER, else the remembered
// server; 系统管理员 / 123), opens and closes every enabled menu command's
// window with a screenshot of each in the folder, then exits through 退出系统.
// Any other message box, or a window that never shows, is a fault: one line
// on stderr each, and the exit status becomes 1. Without the variable it does
// nothing.

// Starts the driver when the variable is set; call before the start-up.
void StartSmokeDriver();
// The program's exit status: `status`, or 1 when the driver saw a fault or
// did not reach the end.
int SmokeExitStatus(int status);
