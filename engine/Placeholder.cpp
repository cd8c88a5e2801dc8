// Replaced by the engine sources.
namespace brevant { int placeholder() { return 0; } }
