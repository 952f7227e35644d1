#pragma once
// Whether this PC is a client of the shop's data folder: its data root lies
// on a network file system (NFS, SMB/CIFS, or a FUSE network mount) or its
// text starts with "//".
#include <QString>

bool xIsClientPath(const QString& path);
// The same for the data root of the settings (xServerPath()).
bool xIsClientPC();
