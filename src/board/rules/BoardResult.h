#pragma once

#include <string>

namespace board {

// What a call into the board rules came to.
enum class BoardStatus {
    Ok,               // set up, or the move or double tap has come to rest and is recorded
    InvalidSwap,      // the swap made no match and was undone; nothing recorded
    NoSpecial,        // no unfired special at the double-tapped cell; nothing recorded
    Refused,          // outside input was invalid (a cell off the board, a bad board or bag); nothing changed
    GenerationFailed, // the colour bag cannot fill the board
    ReshuffleFailed,  // no layout exists for the board's orbs; no reshuffle recorded, a move ending in it undone
    CascadeFailed,    // the move's cascade never comes to rest (its state came round again, or the pass
                      // bound was reached); the move is undone
};

struct BoardResult {
    BoardStatus status = BoardStatus::Ok;
    std::string message;

    bool Ok() const { return status == BoardStatus::Ok; }
    // A failure that ends the match (generation, reshuffle or a cascade that never comes to
    // rest), as opposed to a refused input or a move that simply did nothing.
    bool Failed() const {
        return status == BoardStatus::GenerationFailed || status == BoardStatus::ReshuffleFailed ||
               status == BoardStatus::CascadeFailed;
    }
};

} // namespace board
