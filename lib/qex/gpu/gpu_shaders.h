// The texts of the renderer's GLSL ES 3.00 shaders. gpu_vs places one quad
// per instance; gpu_fs computes per pixel the rule of the quad's kind (0 to
// 16, GpuKind), reproducing the processor's rules: the canvas blend, the
// effects' octet blend and soft shadow, the frost steps and box passes, and
// a photo path. gpu_fs_photo does the photo rule alone, for cards on which
// the big shader is slow over a full-screen photo.
//
// The program compiles none of them; a creator that fails to build them
// reports GPU_SHADER_FAILED followed by the compiler's log.
#pragma once

extern const char gpu_vs[];
extern const char gpu_fs[];
extern const char gpu_fs_photo[];

inline constexpr char GPU_SHADER_FAILED[] = "qex.gpu: the shaders did not build:";
