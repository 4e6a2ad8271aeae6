#include "numtext/papersize.h"

namespace vesk {

TPaperSize PaperSizeOfWindowsCode(int code)
{
    switch (code) {
    case 1: // Letter, 8.5 x 11 in
        return {215.9, 279.4};
    case 3: // Tabloid, 11 x 17 in
        return {279.4, 431.8};
    case 5: // Legal, 8.5 x 14 in
        return {215.9, 355.6};
    case 7: // Executive, 7.25 x 10.5 in
        return {184.15, 266.7};
    case 8:
        return {297, 420};
    case 11:
        return {148, 210};
    case 13: // B5 (JIS)
        return {182, 257};
    default:
        return {210, 297};
    }
}

} // namespace vesk
