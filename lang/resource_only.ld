/* Link script of the language modules: the image holds the resource section and nothing else,
   so the file carries no code, no import or export table and no entry point. It keeps a
   (empty) base relocation section, so that the loader may place the module at any free address:
   without one the image is marked as not relocatable, and a module whose preferred address is
   taken in the process (the linker derives it from the file's name) does not load at all. */
SECTIONS
{
  .rsrc __image_base__ + __section_alignment__ : { *(.rsrc) *(SORT(.rsrc$*)) }
  .reloc : { *(.reloc) }
  /DISCARD/ : { *(*) }
}
