// The runner's keys of "options.ini": section [Windows] (textures, vertex buffers, sync, sleep margin)
// and section [DEFAULT] (orientations, debug and trace).
#pragma once

class IniFile;

void OptionsIni_Load(IniFile* ini);
void OptionsIni_LoadWindows(IniFile* ini);
