#pragma once

// The OpenCV peer of the frame pass: the same work with OpenCV's own functions, single-threaded,
// for comparison in the benchmark. Built only when OpenCV's core and imgproc are installed.

#include "bench/FramePass.h"

#include <opencv2/core.hpp>

#include <vector>

namespace Zelvane {

// Intermediate images of the OpenCV motion step, kept so that a steady size does not allocate.
struct TOpenCvMotionScratch {
    cv::Mat Difference;
    std::vector<cv::Mat> Channels;
    cv::Mat Sum;
    cv::Mat Grey;
};

struct TOpenCvPassImages {
    cv::Mat Camera;
    cv::Mat Previous;
    cv::Mat Motion;
    cv::Mat Output; // sized and cleared by the caller
    TOpenCvMotionScratch Scratch;
};

// The motion image as OpenCV computes it fastest: absdiff, the three channel differences summed
// in 16 bits, s / 3 truncated (as s / 3 - 1/3 rounded to nearest), grey expanded to opaque BGRA.
void ComputeMotionOpenCv(
    cv::Mat const& Current, cv::Mat const& Previous, cv::Mat& Motion, TOpenCvMotionScratch& Scratch);

// One pass as RunBenchFramePass, with cv::flip or copyTo, ComputeMotionOpenCv, cv::resize
// (INTER_LINEAR) into the letterboxed part of Output and an exchange of Camera and Previous.
void RunOpenCvFramePass(TOpenCvPassImages& Images, TBenchFrame const& Frame, bool SnakeVision, bool Mirror);

} // namespace Zelvane
