#include "bench/OpenCvPass.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace Zelvane {

void ComputeMotionOpenCv(
    cv::Mat const& Current, cv::Mat const& Previous, cv::Mat& Motion, TOpenCvMotionScratch& Scratch)
{
    // Of the exact ways tried, this chain of vectorised steps was the fastest; cv::transform with
    // a 4x5 or 1x5 matrix gives the same image but runs a scalar float loop and takes twice as long.
    cv::absdiff(Current, Previous, Scratch.Difference);
    cv::split(Scratch.Difference, Scratch.Channels);
    cv::add(Scratch.Channels[0], Scratch.Channels[1], Scratch.Sum, cv::noArray(), CV_16U);
    cv::add(Scratch.Sum, Scratch.Channels[2], Scratch.Sum, cv::noArray(), CV_16U);
    // convertTo rounds to nearest: s / 3 - 1/3 rounds to the truncated s / 3 for every integer s.
    Scratch.Sum.convertTo(Scratch.Grey, CV_8U, 1.0 / 3, -1.0 / 3);
    cv::cvtColor(Scratch.Grey, Motion, cv::COLOR_GRAY2BGRA);
}

void RunOpenCvFramePass(TOpenCvPassImages& Images, TBenchFrame const& Frame, bool SnakeVision, bool Mirror)
{
    cv::Mat const Delivered(Frame.Height, Frame.Width, CV_8UC4, const_cast<std::uint8_t*>(Frame.Bits),
        static_cast<std::size_t>(Frame.StrideInBytes));
    if (Mirror)
        cv::flip(Delivered, Images.Camera, 1);
    else
        Delivered.copyTo(Images.Camera);
    if (Images.Previous.size() != Images.Camera.size())
        Images.Camera.copyTo(Images.Previous);
    if (SnakeVision)
        ComputeMotionOpenCv(Images.Camera, Images.Previous, Images.Motion, Images.Scratch);
    TRectF const Rect = LetterboxRect(Frame.Width, Frame.Height, Images.Output.cols, Images.Output.rows);
    int const Left = static_cast<int>(std::lround(Rect.Left));
    int const Top = static_cast<int>(std::lround(Rect.Top));
    cv::Mat Target = Images.Output(cv::Rect(Left, Top, static_cast<int>(std::lround(Rect.Right)) - Left,
        static_cast<int>(std::lround(Rect.Bottom)) - Top));
    cv::resize(SnakeVision ? Images.Motion : Images.Camera, Target, Target.size(), 0, 0, cv::INTER_LINEAR);
    cv::swap(Images.Camera, Images.Previous);
}

} // namespace Zelvane
