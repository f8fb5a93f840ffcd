#pragma once

#include <QtGlobal>

// Per-path flags of DownloadsTreeChangeEvent. They use the bit values of the FSEvents per-event
// flags, so stored values and the checks of the index reconciliation read the same everywhere.
//
//   bit       name                what raises it here
//   0x000001  mustScanSubDirs     kernel queue overflow (root path); a folder that could not be watched
//                                 (watch limit or its reserve); a folder whose records disagree with
//                                 the tree (name reused, moved out and back) and was walked again
//   0x000002  userDropped         never raised
//   0x000004  kernelDropped       kernel queue overflow (IN_Q_OVERFLOW), with mustScanSubDirs
//   0x000008  eventIdsWrapped     never raised (identifiers are 64-bit)
//   0x000010  historyDone         never raised (no history replay)
//   0x000020  rootChanged         the root itself deleted, moved away or unmounted
//   0x000040  mount               never raised
//   0x000080  unmount             IN_UNMOUNT of the root or of a folder inside the tree
//   0x000100  itemCreated         IN_CREATE, and entries found in a folder that was just created
//   0x000200  itemRemoved         IN_DELETE
//   0x000400  itemInodeMetaMod    IN_ATTRIB of an entry (mode, owner, times, link count, xattrs)
//   0x000800  itemRenamed         IN_MOVED_FROM and IN_MOVED_TO (both names are reported)
//   0x001000  itemModified        IN_MODIFY
//   0x010000  itemIsFile          the entry is not a folder or symbolic link
//   0x020000  itemIsDir           IN_ISDIR
//   0x040000  itemIsSymlink       lstat of a created or moved-in entry says symbolic link
//
// Within one batch the flags of repeated paths are merged, so a path may carry, for example, both
// itemCreated and itemRemoved.
namespace quorvel::DownloadsTreeEventFlag {

inline constexpr quint32 none = 0x00000000;
inline constexpr quint32 mustScanSubDirs = 0x00000001;
inline constexpr quint32 userDropped = 0x00000002;
inline constexpr quint32 kernelDropped = 0x00000004;
inline constexpr quint32 eventIdsWrapped = 0x00000008;
inline constexpr quint32 historyDone = 0x00000010;
inline constexpr quint32 rootChanged = 0x00000020;
inline constexpr quint32 mount = 0x00000040;
inline constexpr quint32 unmount = 0x00000080;
inline constexpr quint32 itemCreated = 0x00000100;
inline constexpr quint32 itemRemoved = 0x00000200;
inline constexpr quint32 itemInodeMetaMod = 0x00000400;
inline constexpr quint32 itemRenamed = 0x00000800;
inline constexpr quint32 itemModified = 0x00001000;
inline constexpr quint32 itemIsFile = 0x00010000;
inline constexpr quint32 itemIsDir = 0x00020000;
inline constexpr quint32 itemIsSymlink = 0x00040000;

// Flags after which the caller should rescan soon rather than after its usual debounce.
inline constexpr quint32 urgentRescanMask =
    mustScanSubDirs | userDropped | kernelDropped | eventIdsWrapped | rootChanged;

} // namespace quorvel::DownloadsTreeEventFlag
