#pragma once

// Every window of the layer paints with the processor into shared memory, so
// on Wayland it needs none of the toolkit's GL buffer integrations; loading
// the default one brings in the whole GL stack (EGL, a software rasteriser)
// for nothing. Unless the environment already names an integration, this
// asks the toolkit for none (ToolkitMessages keeps its notice that it loaded
// none off standard error). Call it before the application object starts the
// toolkit.
void UseSharedMemoryBuffersOnWayland();
