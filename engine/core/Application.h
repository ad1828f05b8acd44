#pragma once
// Process-wide settings of the running application that the window backend reads each frame.

namespace engine::Application {

// Frames per second the frame loop aims for; -1 means as fast as the display allows.
int targetFrameRate();
void SetTargetFrameRate(int framesPerSecond);
// 0 switches vertical sync off; 1 waits for every display refresh.
int vSyncCount();
void SetVSyncCount(int count);

} // namespace engine::Application
