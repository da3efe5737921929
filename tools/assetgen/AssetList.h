#pragma once
// The list of assets the screens load from Resources/, one line per asset:
//
//   kind  size  group  path [| key=value ...]
//
// kind     picture, frames, sound or strings
// size     picture/frames: WxH in pixels; sound: duration ("300ms", "2s"); strings: "-"
// group    picture/frames: colour group; sound: tone in Hz ("660", or "440,550,660" for a
//          run of notes); strings: "-"
// path     relative to Resources/, may hold spaces; "%d" (here and in label=) is filled from
//          ids=A-B
// options  ids=A-B      one asset per number, every %d replaced by it
//          grid=CxR     frames: C columns by R rows of equal cells
//          shape=...    rect (default), round, circle, outline
//          alpha=N      0-255 opacity of the fill; 0 leaves the picture fully clear
//          cells=index  frames: each cell shows only its number (digit strips)
//          label=TEXT   the text drawn on it (default: the file's short name)
//          inset=X,Y,W,H  the shape covers only this rectangle (pixels), the rest stays clear
//          marks=X,Y,W,H,GROUP,TEXT;...  fields over the picture in their group's colour, each
//                       with its text ('_' for a blank); before label=
//          from=FILE    strings: "key = text" lines, relative to the list's folder
//
// Blank lines and lines starting with '#' are skipped.
#include <map>
#include <string>
#include <vector>

namespace assets {

enum class Kind { Picture, Frames, Sound, Strings };

struct Asset {
    Kind kind = Kind::Picture;
    std::string path;   // expanded, relative to Resources/
    std::string group;  // colour group or tone
    int width = 0;      // pixels
    int height = 0;
    int cols = 1;  // frames grid
    int rows = 1;
    int durationMs = 0;
    std::map<std::string, std::string> options;
    int line = 0;  // line of the list, for messages

    std::string option(const std::string& key, const std::string& fallback = "") const;
    // The short name drawn on a picture: label= or the file name without folder and extension.
    std::string label() const;
};

struct Entry {
    std::string key;
    std::string text;
};

// Parses the list; throws std::runtime_error naming the line on a malformed one.
std::vector<Asset> parseList(const std::string& text);
std::vector<Asset> loadList(const std::string& file);

// "key = text" lines; "\n" in a text stands for a line break. Throws on a malformed line.
std::vector<Entry> loadStrings(const std::string& file);

std::string readFile(const std::string& file);

}  // namespace assets
