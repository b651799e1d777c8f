// Arbitrary bytes as a host hands text to the CLAP wrapper's text-to-value: a C string, ending at
// its first zero byte. A text that is not UTF-8 (as glibc's converter reads it, a judge
// independent of ours) is refused for every parameter, and the value is left alone; any text
// the wrapper takes gives a finite value inside the parameter's range. Texts that are UTF-8 also
// go through each parser directly: each number is finite, and an order stays in 0..119.

#include "clap/ClapPlugin.h"
#include "processor/plugin/ParameterText.h"
#include "processor/plugin/StrictUtf8.h"

#include <iconv.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tarnwick;

extern "C" const clapabi::PluginEntry clap_entry;

namespace
{
void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "parameter text fuzzer: %s\n", what);
        std::abort();
    }
}

const clapabi::Host host {
    clapabi::builtAgainst,
    nullptr,
    "text fuzzer",
    "",
    "",
    "1.0",
    [] (const clapabi::Host*, const char*) -> const void* { return nullptr; },
    [] (const clapabi::Host*) {},
    [] (const clapabi::Host*) {},
    [] (const clapabi::Host*) {},
};

struct Fixture
{
    Fixture()
    {
        require (clap_entry.init ("fuzz"), "the entry did not start");
        const auto* factory = static_cast<const clapabi::PluginFactory*> (
            clap_entry.getFactory (clapabi::pluginFactoryId));
        plugin = factory->createPlugin (factory, &host, TARNWICK_CLAP_ID);
        require (plugin != nullptr && plugin->init (plugin), "no plug-in");
        params = static_cast<const clapabi::PluginParams*> (plugin->getExtension (plugin, clapabi::extParams));
        for (std::uint32_t i = 0; i < params->count (plugin); ++i)
        {
            clapabi::ParamInfo info {};
            require (params->getInfo (plugin, i, &info), "a parameter without its info");
            infos.push_back (info);
        }
        toUtf32 = iconv_open ("UTF-32LE", "UTF-8");
        require (toUtf32 != (iconv_t) -1, "no UTF-8 converter");
    }

    // Whether glibc reads the whole text as UTF-8.
    bool isUtf8 (const std::string& text)
    {
        iconv (toUtf32, nullptr, nullptr, nullptr, nullptr);
        auto* in = const_cast<char*> (text.data());
        auto inLeft = text.size();
        while (inLeft > 0)
        {
            char out[256];
            auto* o = out;
            auto outLeft = sizeof (out);
            if (iconv (toUtf32, &in, &inLeft, &o, &outLeft) == (size_t) -1 && errno != E2BIG)
                return false;
        }
        return true;
    }

    const clapabi::Plugin* plugin = nullptr;
    const clapabi::PluginParams* params = nullptr;
    std::vector<clapabi::ParamInfo> infos;
    iconv_t toUtf32;
};

Fixture& fixture()
{
    // Made once and never destroyed: the fuzzer ends the process without unwinding.
    static auto* made = new Fixture();
    return *made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace ParameterText;
    auto& f = fixture();

    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const std::string text (bytes.c_str());
    const bool utf8 = f.isUtf8 (text);
    require (isStrictUtf8 (text.data(), text.size()) == utf8, "the UTF-8 check and glibc disagree");

    for (const auto& info : f.infos)
    {
        double value = -12345.0;
        if (f.params->textToValue (f.plugin, info.id, bytes.c_str(), &value))
        {
            require (utf8, "a text that is not UTF-8 was read");
            require (std::isfinite (value) && value >= info.minValue && value <= info.maxValue,
                     "a value outside its range");
        }
        else
        {
            require (value == -12345.0, "a refused text changed the value");
        }
    }

    if (utf8)
    {
        const auto string = *stringFromStrictUtf8 (text.c_str());
        for (const auto parse :
             { leadingNumber, hertzFromText, timeFromText, highPassFromText, lowPassFromText, faderFromText })
            require (std::isfinite (parse (string)), "a parser gave a non-finite number");

        const int order = orderFromText (string);
        require (order >= 0 && order <= 119, "an order outside 0..119");
    }
    return 0;
}
