#include "clap/ClapPlugin.h"

#include <cstring>

// The gui extension, and the timer and fd support through which the host runs the editor's
// event loop.

const clapabi::PluginGui ClapPlugin::guiExtension {
    // What the plug-in can embed, whatever this host lends: hosts (and their plug-in scanners)
    // ask this once to decide whether the plug-in has a face at all. A host that cannot run the
    // face's event loop is refused at create instead.
    [] (const clapabi::Plugin*, const char* api, bool isFloating)
    { return api != nullptr && std::strcmp (api, clapabi::windowApiX11) == 0 && ! isFloating; },
    [] (const clapabi::Plugin*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;
        *api = clapabi::windowApiX11;
        *isFloating = false;
        return true;
    },
    [] (const clapabi::Plugin* p, const char* api, bool isFloating) { return from (p).createEditor (api, isFloating); },
    [] (const clapabi::Plugin* p) { from (p).editor.reset(); },
    // JUCE sizes a plug-in's editor in screen pixels itself; a host scale is not applied.
    [] (const clapabi::Plugin*, double) { return false; },
    [] (const clapabi::Plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto& face = from (p).editor;
        if (face == nullptr || width == nullptr || height == nullptr)
            return false;
        face->getSize (*width, *height);
        return true;
    },
    [] (const clapabi::Plugin* p)
    {
        auto& face = from (p).editor;
        return face != nullptr && face->canResize();
    },
    [] (const clapabi::Plugin* p, clapabi::GuiResizeHints* hints)
    {
        auto& face = from (p).editor;
        if (face == nullptr || hints == nullptr)
            return false;
        const bool resizable = face->canResize();
        hints->canResizeHorizontally = resizable;
        hints->canResizeVertically = resizable;
        hints->aspectRatioWidth = 0;
        hints->aspectRatioHeight = 0;
        hints->preserveAspectRatio = resizable
                                     && face->getAspectRatio (hints->aspectRatioWidth, hints->aspectRatioHeight);
        return true;
    },
    [] (const clapabi::Plugin* p, std::uint32_t* width, std::uint32_t* height)
    {
        auto& face = from (p).editor;
        if (face == nullptr || width == nullptr || height == nullptr || ! face->canResize())
            return false;
        face->adjustSize (*width, *height);
        return true;
    },
    [] (const clapabi::Plugin* p, std::uint32_t width, std::uint32_t height)
    {
        auto& face = from (p).editor;
        return face != nullptr && face->setSize (width, height);
    },
    [] (const clapabi::Plugin* p, const clapabi::Window* window)
    {
        auto& face = from (p).editor;
        return face != nullptr && window != nullptr && window->api != nullptr
               && std::strcmp (window->api, clapabi::windowApiX11) == 0 && face->setParent (window->x11);
    },
    [] (const clapabi::Plugin*, const clapabi::Window*) { return false; },
    [] (const clapabi::Plugin*, const char*) {},
    [] (const clapabi::Plugin* p)
    {
        auto& face = from (p).editor;
        if (face == nullptr)
            return false;
        face->setVisible (true);
        return true;
    },
    [] (const clapabi::Plugin* p)
    {
        auto& face = from (p).editor;
        if (face == nullptr)
            return false;
        face->setVisible (false);
        return true;
    },
};

const clapabi::PluginTimerSupport ClapPlugin::timerExtension {
    [] (const clapabi::Plugin* p, clapabi::Id id)
    {
        if (auto& loop = from (p).eventLoop)
            loop->onTimer (id);
    },
};

const clapabi::PluginPosixFdSupport ClapPlugin::fdExtension {
    [] (const clapabi::Plugin* p, int fd, std::uint32_t)
    {
        if (auto& loop = from (p).eventLoop)
            loop->onFd (fd);
    },
};

//==============================================================================
bool ClapPlugin::createEditor (const char* api, bool isFloating)
{
    if (editor != nullptr || ! guiExtension.isApiSupported (&clapPlugin, api, isFloating) || ! processor->hasEditor())
        return false;

    // Without the host's timer JUCE's messages would never be dispatched: the face would
    // neither paint nor answer, so none is made.
    if (eventLoop == nullptr || ! eventLoop->isAttached())
        return false;

    // The editor's own resizing (its corner, say) is passed on; the host sizes its window.
    editor = std::make_unique<EmbeddedEditor> (*processor,
                                               [this] (std::uint32_t width, std::uint32_t height)
                                               {
                                                   if (hostGui != nullptr && hostGui->requestResize != nullptr)
                                                       hostGui->requestResize (&host, width, height);
                                               });
    if (! editor->isValid())
    {
        editor.reset();
        return false;
    }
    return true;
}
