// Pass two: the database written from pass one's header, question list and
// temporary file.
#pragma once

int PassTwo();                 // writes the database; the exit code
