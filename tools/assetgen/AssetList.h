#pragma once
// The list of assets the screens load from Resources/, one line per asset:
//
//   kind  size  group  path [| key=value ...]
//
// kind     picture, frames, sound, strings or file (a copy of from=FILE)
// size     picture/frames: WxH in pixels; sound: duration ("300ms", "2s"); strings, file: "-"
// group    picture/frames: colour group; sound: tone in Hz ("660", or "440,550,660" for a
//          run of notes); strings, file: "-"
// path     relative to Resources/, may hold spaces; "%d" (here and in every option) is
//          filled from ids=A-B
// options  ids=A-B      one asset per number, every %d replaced by it
//          grid=CxR     frames: C columns by R rows of equal cells
//          shape=...    rect (default), round, circle, outline
//          alpha=N      0-255 opacity of the fill; 0 leaves the picture fully clear
//          cells=index  frames: each cell shows only its number (digit strips)
//          label=TEXT   the text drawn on it (none by default); font=N its largest size in
//                       pixels on a plain picture (2/5 of the height by default)
//          area=FOOT    a betting area: picture and label=multiplier above the own-stake
//                       badge across its middle, a dark strip of FOOT pixels for its total
//          inset=X,Y,W,H  the shape covers only this rectangle (pixels), the rest stays clear
//          emoji=HEX[+HEX]  a colour emoji (code points) on a card of the group colour; with
//                       lit=1 it glows, with dim=1 it is dulled, with look=show it turns;
//                       emoji=A,B,... with pick=N takes the N-th, round after round
//          badge=KIND   crest, shield, star or wing: a drawn emblem (size=small: silver
//                       ring), look=flag or look=car draws it on a flag or a car
//          chip=N       the N-th chip token, its value the N-th of faces=A,B,...
//          lamp=1       a lit frame with a glow; table=felt, wood or gradient: a background
//          look=...     curtain, burst, star, halo or spinner; frame=N of frames=M animates
//          word=FILE:KEY  the text from strings/FILE instead of label=
//          state=none   a "-1" name that is no pressed copy; colour=RRGGBB over the group
//          marks=X,Y,W,H,GROUP,TEXT[,EMOJI];...  fields over the picture in their group's
//                       colour, each with its text ('_' for a blank, @FILE:KEY from strings/)
//                       and emoji; the group "well" is a dark field for a value; with
//                       areas=FOOT those with a text and an emoji are betting areas (area=)
//          from=FILE    strings: "key = text" lines; file: what to copy; relative to the
//                       list's folder
//
// Blank lines and lines starting with '#' are skipped.
#include <map>
#include <string>
#include <vector>

namespace assets {

enum class Kind { Picture, Frames, Sound, Strings, File };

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
