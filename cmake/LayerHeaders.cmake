# The headers private to their layer, for the layer checks (cmake/Check*.cmake)
# and the public header list of the build and the install (PublicHeaders.cmake).
# The runtime's, relative to runtime/: only these name a Qt type (X11.h is
# the layer's own too), and no folder above the runtime includes one of them.
set(KV_RUNTIME_PRIVATE_HEADERS
    core/Futex.h core/Hook.h
    gra/Blit.h gra/FontMap.h gra/GraDevice.h gra/HandleImage.h gra/ImageCache.h gra/ImageIO.h gra/ImageSource.h
    gra/PagedImage.h gra/PresSpaceImpl.h gra/PrintSupport.h gra/QtText.h gra/StylePainter.h
    gra/WindowDevice.h
    gui/ClipboardData.h gui/ControlLook.h gui/EventQueue.h gui/FileDialog.h gui/InputRoute.h gui/Native.h gui/PlainWidget.h gui/WorkBoxes.h gui/X11.h)
# The statics' internals, used inside controls/ only.
set(KV_CONTROLS_PRIVATE_HEADERS controls/StaticInternals.h)
# The folders from the bottom up: a folder includes only from itself and the
# folders before it (CheckFolderOrder.cmake), so no two folders need each other.
set(KV_FOLDER_ORDER
    runtime/core runtime/sys runtime/db runtime/gra runtime/gui runtime/win
    controls buttons dialogs files shell pages)
