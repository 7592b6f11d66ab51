#include "TestDeviceProvider.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Zelvane {

namespace {

// What the provider knows: the devices plugged in now, and the provider instance once started
// (device monitors start it on their own threads, while tests plug devices on theirs).
struct TPlugged {
    TTestDeviceSpec Spec;
    TGstDeviceRef Device; // also held by the started provider's list while plugged in
};

struct TProviderState {
    std::mutex Lock;
    std::vector<TPlugged> Plugged;
    GstDeviceProvider* Running = nullptr; // the started provider (a singleton the factory keeps)
};

TProviderState& State()
{
    static TProviderState Instance;
    return Instance;
}

// The device's element: a live test picture that gives only the device's caps.
GstElement* CreateTestElement(GstDevice* Device, gchar const* Name)
{
    TGstElementRef Source = AdoptFloating(gst_element_factory_make("videotestsrc", nullptr));
    TGstElementRef Filter = AdoptFloating(gst_element_factory_make("capsfilter", nullptr));
    if (!Source || !Filter) {
        return nullptr;
    }
    TGstCapsRef Caps(gst_device_get_caps(Device));
    g_object_set(Source.get(), "is-live", TRUE, nullptr);
    g_object_set(Filter.get(), "caps", Caps.get(), nullptr);
    TGstElementRef Bin = AdoptFloating(gst_bin_new(Name));
    gst_bin_add_many(GST_BIN(Bin.get()), Source.get(), Filter.get(), nullptr); // the bin adds its refs
    gst_element_link(Source.get(), Filter.get());
    TGstPadRef Output(gst_element_get_static_pad(Filter.get(), "src"));
    gst_element_add_pad(Bin.get(), gst_ghost_pad_new("src", Output.get()));
    // A device's element comes back floating, as gst_device_create_element promises.
    g_object_force_floating(G_OBJECT(Bin.get()));
    return Bin.release();
}

void TestDeviceClassInit(gpointer Class, gpointer)
{
    GST_DEVICE_CLASS(Class)->create_element = CreateTestElement;
}

GType TestDeviceType()
{
    static GType const Type = g_type_register_static_simple(GST_TYPE_DEVICE, "ZelvaneTestDevice",
        sizeof(GstDeviceClass), TestDeviceClassInit, sizeof(GstDevice), nullptr, GTypeFlags {});
    return Type;
}

// A new device object for Spec (floating, as providers hand devices out).
GstDevice* NewDevice(TTestDeviceSpec const& Spec)
{
    TGstCapsRef Caps(gst_caps_new_empty());
    for (TVideoCaptureSetting const& Mode : Spec.Modes) {
        gint Numerator = 0;
        gint Denominator = 1;
        gst_util_double_to_fraction(Mode.FrameRate, &Numerator, &Denominator);
        gst_caps_append_structure(Caps.get(),
            gst_structure_new("video/x-raw", "format", G_TYPE_STRING, "YUY2", "width", G_TYPE_INT, Mode.Width,
                "height", G_TYPE_INT, Mode.Height, "framerate", GST_TYPE_FRACTION, Numerator, Denominator,
                nullptr));
    }
    TGstStructureRef Properties(gst_structure_new_empty("zelvane-test-device"));
    for (auto const& [Name, Value] : { std::pair { "device.path", &Spec.Path },
             std::pair { "node.name", &Spec.NodeName }, std::pair { "camera.location", &Spec.Location } }) {
        if (!Value->empty()) {
            gst_structure_set(Properties.get(), Name, G_TYPE_STRING, Value->c_str(), nullptr);
        }
    }
    return GST_DEVICE(g_object_new(TestDeviceType(), "display-name", Spec.DisplayName.c_str(), "caps",
        Caps.get(), "device-class", "Video/Source", "properties", Properties.get(), nullptr));
}

// Not started: the devices plugged in now, as fresh objects.
GList* ProbeDevices(GstDeviceProvider*)
{
    TProviderState& Provider = State();
    std::lock_guard Lock(Provider.Lock);
    GList* Devices = nullptr;
    for (TPlugged const& Plugged : Provider.Plugged) {
        Devices = g_list_append(Devices, NewDevice(Plugged.Spec));
    }
    return Devices;
}

// Monitoring from now on: the devices plugged in now are added; later ones as they come.
gboolean StartProvider(GstDeviceProvider* Started)
{
    TProviderState& Provider = State();
    std::lock_guard Lock(Provider.Lock);
    Provider.Running = Started;
    for (TPlugged const& Plugged : Provider.Plugged) {
        gst_device_provider_device_add(Started, Plugged.Device.get());
    }
    return TRUE;
}

// GStreamer drops the provider's device list after this.
void StopProvider(GstDeviceProvider*)
{
    TProviderState& Provider = State();
    std::lock_guard Lock(Provider.Lock);
    Provider.Running = nullptr;
}

void TestProviderClassInit(gpointer Class, gpointer)
{
    GstDeviceProviderClass* Provider = GST_DEVICE_PROVIDER_CLASS(Class);
    Provider->probe = ProbeDevices;
    Provider->start = StartProvider;
    Provider->stop = StopProvider;
    gst_device_provider_class_set_static_metadata(Provider, "Zelvane test cameras", "Video/Source",
        "Cameras that the tests plug in and out", "Zelvane tests");
}

GType TestProviderType()
{
    static GType const Type = g_type_register_static_simple(GST_TYPE_DEVICE_PROVIDER,
        "ZelvaneTestDeviceProvider", sizeof(GstDeviceProviderClass), TestProviderClassInit,
        sizeof(GstDeviceProvider), nullptr, GTypeFlags {});
    return Type;
}

} // namespace

std::string TTestDeviceSpec::Identity() const
{
    return !Path.empty() ? Path : "node:" + NodeName;
}

void RegisterTestDeviceProvider()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        // Above every provider a plugin brings, so that no monitor passes it over.
        gst_device_provider_register(
            nullptr, TestDeviceProviderName, GST_RANK_PRIMARY + 1, TestProviderType());
    });
}

TTestDevices::TTestDevices()
    : FProvider(gst_device_provider_factory_get_by_name(TestDeviceProviderName))
{
    if (!FProvider) {
        return;
    }
    GList* Factories = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
    for (GList* Item = Factories; Item != nullptr; Item = Item->next) {
        std::string const Name = GST_OBJECT_NAME(Item->data);
        if (Name != TestDeviceProviderName) {
            gst_device_provider_hide_provider(FProvider.get(), Name.c_str());
            FHidden.push_back(Name);
        }
    }
    gst_plugin_feature_list_free(Factories);
}

TTestDevices::~TTestDevices()
{
    std::vector<std::string> Left;
    {
        std::lock_guard Lock(State().Lock);
        for (TPlugged const& Plugged : State().Plugged) {
            Left.push_back(Plugged.Spec.Identity());
        }
    }
    for (std::string const& Identity : Left) {
        Unplug(Identity);
    }
    for (std::string const& Name : FHidden) {
        gst_device_provider_unhide_provider(FProvider.get(), Name.c_str());
    }
}

void TTestDevices::Plug(TTestDeviceSpec const& Spec)
{
    TProviderState& Provider = State();
    std::lock_guard Lock(Provider.Lock);
    TGstDeviceRef Device = AdoptFloating(NewDevice(Spec));
    if (Provider.Running != nullptr) {
        gst_device_provider_device_add(Provider.Running, Device.get());
    }
    Provider.Plugged.push_back({ Spec, std::move(Device) });
}

void TTestDevices::Unplug(std::string const& Identity)
{
    TProviderState& Provider = State();
    std::lock_guard Lock(Provider.Lock);
    auto Found = std::find_if(Provider.Plugged.begin(), Provider.Plugged.end(),
        [&](TPlugged const& Plugged) { return Plugged.Spec.Identity() == Identity; });
    if (Found == Provider.Plugged.end()) {
        return;
    }
    if (Provider.Running != nullptr) {
        gst_device_provider_device_remove(Provider.Running, Found->Device.get());
    }
    Provider.Plugged.erase(Found);
}

bool TTestDevices::ProviderStarted() const
{
    return FProvider && gst_device_provider_is_started(FProvider.get());
}

} // namespace Zelvane
