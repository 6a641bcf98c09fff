/*
 * Loads one LV2 plug-in through lilv, gives it features and port memory, and pushes a test tone
 * through it. Instantiation finds the plug-in, fills the feature structures, creates the instance,
 * connects its ports and activates it, in that order, and the tone can run only after that has
 * succeeded. The plug-in is handed raw pointers into the host's own members, so these must stay
 * where they are until the instance is freed. URIs become small integers through one table that
 * host and plug-in share.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>

namespace torva::lv2host
{
namespace
{
constexpr size_t atomCapacity = 64 * 1024;
constexpr double twoPi = 6.283185307179586;
}

// The features live as long as the instance: JUCE keeps the map's pointers.
struct Atoms
{
    LV2_URID_Map mapData {};
    LV2_URID_Unmap unmapData {};
    LV2_Feature mapFeature { LV2_URID__map, nullptr };
    LV2_Feature unmapFeature { LV2_URID__unmap, nullptr };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // The options and features hold pointers into this object and into the host, so neither object
    // may be copied or moved once they are filled.
    std::vector<LV2_Options_Option> options;
    std::vector<const LV2_Feature*> features;
    LV2_URID sequence = 0;
    LV2_URID chunk = 0;
};

Host::Host (double sampleRate, int blockSize)
    : rate (sampleRate), block (blockSize),
      blockLength (blockSize), rateValue (static_cast<float> (sampleRate)),
      atoms (std::make_unique<Atoms>())
{
    world = lilv_world_new();
}

Host::~Host()
{
    // The instance goes before the world it was loaded through, and is deactivated before it is
    // freed. The port buffers are members, destroyed after this body, so they outlive the
    // instance. Without a successful instantiation only the world is released.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (world);
}

LV2_URID Host::map (LV2_URID_Map_Handle handle, const char* uri)
{
    auto& self = *static_cast<Host*> (handle);
    const auto found = self.uris.find (uri);
    if (found != self.uris.end())
        return found->second;
    // Ids are positions in uriNames counted from 1, because LV2 reserves 0 for no URID: the first
    // URI gets 1, the second 2, and a repeat gets its earlier id back. unmap subtracts the 1
    // again.
    self.uriNames.emplace_back (uri);
    const auto urid = static_cast<LV2_URID> (self.uriNames.size());
    self.uris.emplace (uri, urid);
    return urid;
}

const char* Host::unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    auto& self = *static_cast<Host*> (handle);
    if (urid == 0 || urid > self.uriNames.size())
        return nullptr;
    return self.uriNames[urid - 1].c_str();
}

bool Host::instantiate (const std::string& uri, const std::string& bundleDir)
{
    if (! bundleDir.empty())
    {
        auto path = bundleDir;
        // lilv expects a bundle URI to end in a slash, so /tmp/a.lv2 becomes /tmp/a.lv2/.
        if (path.back() != '/')
            path += '/';
        LilvNode* bundle = lilv_new_file_uri (world, nullptr, path.c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
    }
    lilv_world_load_all (world);

    LilvNode* uriNode = lilv_new_uri (world, uri.c_str());
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "plug-in not found: %s\n", uri.c_str());
        return false;
    }

    auto& a = *atoms;
    a.mapData = { this, &Host::map };
    a.unmapData = { this, &Host::unmap };
    a.mapFeature.data = &a.mapData;
    a.unmapFeature.data = &a.unmapData;

    const auto intType = map (this, LV2_ATOM__Int);
    const auto floatType = map (this, LV2_ATOM__Float);
    // Options carry addresses, not values, so they point at members of the host rather than at
    // locals. The zeroed entry ends the list, as the null pointer ends the feature list below.
    a.options = {
        { LV2_OPTIONS_INSTANCE, 0, map (this, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (this, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (this, LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (this, "http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof (float), floatType, &rateValue },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    a.optionsFeature.data = a.options.data();
    a.features = { &a.mapFeature, &a.unmapFeature, &a.optionsFeature, &a.boundedFeature, nullptr };
    a.sequence = map (this, LV2_ATOM__Sequence);
    a.chunk = map (this, LV2_ATOM__Chunk);

    instance = lilv_plugin_instantiate (plugin, rate, a.features.data());
    if (instance == nullptr)
    {
        std::fprintf (stderr, "could not instantiate %s\n", uri.c_str());
        return false;
    }

    connectPorts();
    lilv_instance_activate (instance);
    return true;
}

void Host::connectPorts()
{
    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* optional = lilv_new_uri (world, LV2_CORE__connectionOptional);

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    // Sized once before the loop, since the plug-in receives the addresses of single elements and
    // a later resize could leave them dangling.
    controlValues.assign (numPorts, 0.0f);
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        // Tested before the port's class, so an optional audio port gets no buffer and runTone
        // neither feeds nor measures it.
        if (lilv_port_has_property (plugin, port, optional))
        {
            ++unconnectedOptional;
            continue;
        }

        const bool isInput = lilv_port_is_a (plugin, port, inputClass);
        if (lilv_port_is_a (plugin, port, audioClass))
        {
            // Growing the outer vector moves the inner ones but keeps their heap storage, so data
            // pointers already given to the plug-in stay valid.
            audioBuffers.emplace_back (static_cast<size_t> (block), 0.0f);
            lilv_instance_connect_port (instance, index, audioBuffers.back().data());
            (isInput ? audioInputs : audioOutputs).push_back (static_cast<int> (audioBuffers.size() - 1));
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            atomBuffers.emplace_back (atomCapacity, 0);
            lilv_instance_connect_port (instance, index, atomBuffers.back().data());
            (isInput ? atomInputs : atomOutputs).push_back (static_cast<int> (atomBuffers.size() - 1));
        }
        else
        {
            // lilv reports NaN for a port without a default.
            controlValues[index] = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            lilv_instance_connect_port (instance, index, &controlValues[index]);
        }
    }

    for (auto* node : { audioClass, controlClass, atomClass, inputClass, optional })
        lilv_node_free (node);
}

float Host::runTone (long samples)
{
    float peak = 0.0f;
    double phase = 0.0;
    const double step = twoPi * 440.0 / rate;

    for (long done = 0; done < samples; done += block)
    {
        // The last block takes the remainder: 48000 samples in blocks of 512 make 93 full blocks
        // and one of 384.
        const auto count = static_cast<uint32_t> (std::min<long> (block, samples - done));

        for (size_t i = 0; i < audioInputs.size(); ++i)
        {
            auto& buffer = audioBuffers[static_cast<size_t> (audioInputs[i])];
            double p = phase;
            for (uint32_t s = 0; s < count; ++s, p += step)
                buffer[s] = 0.25f * static_cast<float> (std::sin (p));
        }
        // Advanced once per block, after each input has started from the same phase. At 48 kHz a
        // block of 512 holds about 4.693 cycles, so the next one starts 0.693 of a cycle in and
        // the tone runs on without a jump.
        phase = std::fmod (phase + step * count, twoPi);

        for (auto i : atomInputs)
        {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (atomBuffers[static_cast<size_t> (i)].data());
            sequence->atom.type = atoms->sequence;
            // An empty sequence still counts its 8-byte body in its size.
            sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
            sequence->body = { 0, 0 };
        }
        for (auto i : atomOutputs)
        {
            auto* atom = reinterpret_cast<LV2_Atom*> (atomBuffers[static_cast<size_t> (i)].data());
            atom->type = atoms->chunk;
            // Announces the room behind the header, 65536 - 8 = 65528 bytes. The plug-in replaces
            // type and size with those of its own output, so both are set again before each run.
            atom->size = static_cast<uint32_t> (atomCapacity - sizeof (LV2_Atom));
        }

        lilv_instance_run (instance, count);

        for (auto i : audioOutputs)
        {
            const auto& buffer = audioBuffers[static_cast<size_t> (i)];
            for (uint32_t s = 0; s < count; ++s)
            {
                // Checked before the maximum, because std::max (peak, NaN) returns peak and would
                // hide the bad sample. A peak is never negative, so -1 cannot be mistaken for one.
                if (! std::isfinite (buffer[s]))
                    return -1.0f;
                peak = std::max (peak, std::abs (buffer[s]));
            }
        }
    }
    return peak;
}
} // namespace torva::lv2host
