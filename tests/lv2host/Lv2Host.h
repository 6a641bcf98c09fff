// A minimal LV2 host on lilv: it provides the features a JUCE plug-in requires
// (URID map and unmap, options, bounded block length), connects only the ports
// a host must connect (optional ports stay unconnected) and runs or idles the
// instance. Used by the unconnected-port test and the idle-cost benchmark.

#pragma once

#include <lilv/lilv.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace torva::lv2host
{
struct Atoms;

class Host
{
public:
    Host (double sampleRate, int blockSize);
    ~Host();

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    // Finds the plug-in (LV2_PATH as usual, plus bundleDir when not empty) and
    // instantiates it; false with a message on standard error when it cannot.
    bool instantiate (const std::string& uri, const std::string& bundleDir = {});

    // Feeds the main audio inputs a stereo tone for the given number of
    // samples, block by block. Returns the output's peak, or a negative value
    // when an output sample was not finite.
    float runTone (long samples);

    int numUnconnectedOptionalPorts() const noexcept { return unconnectedOptional; }

private:
    void connectPorts();
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid);

    double rate;
    int block;
    int32_t blockLength;
    float rateValue;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::map<std::string, LV2_URID> uris;
    std::vector<std::string> uriNames;
    std::vector<std::vector<float>> audioBuffers;
    std::vector<std::vector<unsigned char>> atomBuffers;
    std::vector<float> controlValues;
    std::vector<int> audioInputs, audioOutputs, atomInputs, atomOutputs;
    int unconnectedOptional = 0;
    std::unique_ptr<Atoms> atoms;
};
} // namespace torva::lv2host
