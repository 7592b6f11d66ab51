/*
 * Runs a state change on a worker thread and waits for it up to a limit. Both threads share one
 * TPendingChange, whose lock settles the outcome: either the caller finds Result and joins the
 * worker, or it sets GivenUp and leaves the pipeline to the worker.
 */
#include "backends/gstreamer/GstStateChange.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace Zelvane {

namespace {

struct TPendingChange {
    std::mutex Lock;
    std::condition_variable Returned;
    std::optional<GstStateChangeReturn> Result;
    bool GivenUp = false;
};

} // namespace

std::optional<GstStateChangeReturn> SetStateWithin(
    TGstPipelineRef& Pipeline, GstState State, std::chrono::milliseconds Limit)
{
    auto Change = std::make_shared<TPendingChange>();
    TGstElementRef Own(GST_ELEMENT(gst_object_ref(Pipeline.get())));
    std::thread Worker([Change, Own = std::move(Own), State] {
        GstStateChangeReturn const Result = gst_element_set_state(Own.get(), State);
        bool GivenUp = false;
        {
            std::lock_guard Lock(Change->Lock);
            Change->Result = Result;
            GivenUp = Change->GivenUp;
        }
        Change->Returned.notify_all();
        if (GivenUp) {
            gst_element_set_state(Own.get(), GST_STATE_NULL);
        }
    });
    std::unique_lock Lock(Change->Lock);
    if (Change->Returned.wait_for(Lock, Limit, [&] { return Change->Result.has_value(); })) {
        GstStateChangeReturn const Result = *Change->Result;
        Lock.unlock();
        Worker.join();
        return Result;
    }
    // Set under the lock that wait_for has retaken, while Result is still empty, so the worker is
    // sure to see it when it stores its result.
    Change->GivenUp = true;
    Lock.unlock();
    Worker.detach();
    // A plain unref: bringing it to NULL here would wait for the change that hangs.
    TGstElementRef Abandoned(Pipeline.release());
    return std::nullopt;
}

} // namespace Zelvane
