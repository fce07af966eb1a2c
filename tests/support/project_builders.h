// Small builders for clips and projects shared by the model tests.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/clip.h"

namespace corvex::test {

/// A plain clip placed at `start` for `length` on `track`, named.
std::unique_ptr<Clip> PlainClip(const std::string& name, std::int32_t start, std::int32_t length, int track = 0);
/// A sub-arrangement (type 412) with its clip variables, as "New Media Clip" makes it.
std::unique_ptr<Clip> SubArrangement(const std::string& name);
/// A project of a sub-arrangement (with keys) holding two plain clips, and a plain clip at the top, with a
/// grid, a locator, a frame rate and a video format of its own.
std::unique_ptr<Clip> NestedProject();
/// The bytes an element (a clip, an effect) saves; empty when saving failed.
std::vector<unsigned char> SavedBytes(Element& element);
/// A read-only stream over `bytes` (fmemopen); close it with fclose.
std::FILE* StreamOf(const std::vector<unsigned char>& bytes);

}  // namespace corvex::test
