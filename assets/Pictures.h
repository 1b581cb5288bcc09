// SPDX-License-Identifier: GPL-3.0-or-later
// Resource paths of the pictures compiled into the program (assets/CMakeLists.txt).
// Each picture the windows show has a drawing at twice its size beside it,
// name@2x.ext, for screens above 100 %.
#pragma once

namespace Pictures {

// Main window.
inline constexpr char Background[] = ":/assets/background.jpg"; // 633 x 472
inline constexpr char Nouveau[] = ":/assets/nouveau.png";        // 48 x 25, on magenta
inline constexpr char Calculer[] = ":/assets/calculer.png";      // 48 x 25, on magenta
inline constexpr char Imprimer[] = ":/assets/imprimer.png";      // 48 x 25, on magenta
inline constexpr char APropos[] = ":/assets/apropos.png";        // 48 x 25, on magenta
inline constexpr char Quitter[] = ":/assets/quitter.png";        // 48 x 25, on magenta
// Main window and About box.
inline constexpr char Logo[] = ":/assets/logo.png";              // 70 x 70, on magenta
// About box.
inline constexpr char Propos[] = ":/assets/propos.jpg";          // 402 x 236
// Printed sheet: the side banner.
inline constexpr char Banner[] = ":/assets/banner.jpg";          // 140 x 1044
// Program icon, with alpha.
inline constexpr char Icon32[] = ":/assets/icon32.png";
inline constexpr char Icon128[] = ":/assets/icon128.png";

} // namespace Pictures
