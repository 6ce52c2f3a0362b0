# vq_embed_version_info(<target> [VERSION <a.b.c.d>] [COMPANY <text>] [DESCRIPTION <text>]
#                       [PRODUCT <text>] [COPYRIGHT <text>])
# Compiles a version block into an executable: the string values under
# "StringFileInfo\040904E4\<name>" that the program reads back from its own file (and from any
# other file by name). VERSION defaults to the project's four-part version.
function(vq_embed_version_info target)
    cmake_parse_arguments(V "" "VERSION;COMPANY;DESCRIPTION;PRODUCT;COPYRIGHT" "" ${ARGN})
    if(NOT V_VERSION)
        set(V_VERSION ${PROJECT_VERSION})
    endif()
    if(NOT V_COMPANY)
        set(V_COMPANY "Brenhold")
    endif()
    if(NOT V_PRODUCT)
        set(V_PRODUCT "Vantora Quarn Import V5")
    endif()
    if(NOT V_DESCRIPTION)
        set(V_DESCRIPTION "${V_PRODUCT}")
    endif()
    if(NOT V_COPYRIGHT)
        set(V_COPYRIGHT "Copyright (C) ${V_COMPANY}")
    endif()
    get_target_property(output_name ${target} OUTPUT_NAME)
    if(NOT output_name)
        set(output_name ${target})
    endif()

    set(names CompanyName FileDescription FileVersion InternalName LegalCopyright
        OriginalFilename ProductName ProductVersion)
    set(values "${V_COMPANY}" "${V_DESCRIPTION}" "${V_VERSION}" "${output_name}"
        "${V_COPYRIGHT}" "${output_name}" "${V_PRODUCT}" "${V_VERSION}")
    # Each name and value is its own literal, so a "\0" separator never runs into a digit.
    set(VQ_VERSION_ENTRIES "")
    foreach(name value IN ZIP_LISTS names values)
        foreach(text "StringFileInfo\\040904E4\\${name}" "${value}")
            string(REPLACE "\\" "\\\\" text "${text}")
            string(REPLACE "\"" "\\\"" text "${text}")
            string(APPEND VQ_VERSION_ENTRIES "    \"${text}\" \"\\0\"\n")
        endforeach()
    endforeach()
    string(MAKE_C_IDENTIFIER "${target}" VQ_VERSION_SYMBOL)

    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VersionBlock.cpp.in ${source} @ONLY)
    target_sources(${target} PRIVATE ${source})
endfunction()
