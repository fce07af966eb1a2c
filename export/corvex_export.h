// The one header export plug-ins include. Plug-ins are loaded at run time and link nothing of the
// program, so everything a writer and the program exchange is declared here and nowhere else; the output
// writer interface joins this header together with the make pipeline.
#pragma once
