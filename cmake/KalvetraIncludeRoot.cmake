# SPDX-License-Identifier: GPL-3.0-or-later
# Every library of the tree is included by its path from the top, "quiz/AnswerGrid.h",
# "window/layout/LayoutTable.h", but no library sees the whole tree: each one's include root is
# a folder of the build that holds a single link, named by that path, to the library's own
# folder. A target sees what it links and nothing else, so the layering (the core knows nothing
# of the window, the benchmarks nothing of the tests) is kept by the compiler.
#
#   kalvetra_include_root(<target> <PUBLIC|PRIVATE|INTERFACE> <path>)
#
# makes "<path>/..." includable for <target> and, unless PRIVATE, for whatever links it; the
# link points to the folder of the CMakeLists.txt that calls it.
function(kalvetra_include_root target scope path)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    # Where links cannot be made (a Windows file system without the right to), a copy of the
    # folder is taken at configure time instead.
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${path} SYMBOLIC COPY_ON_ERROR)
    target_include_directories(${target} ${scope} ${root})
endfunction()
