// Built-ins of other platforms (the tablet shell's live tiles, app bar, sharing, charms and search, and
// local notifications), registered so that games calling them keep running; none does any work here.
#pragma once

void Function_Win8Stubs_Init();
void Function_PushStubs_Init();
