/* Link script of the language modules: the image holds the resource section and nothing else,
   so the file carries no code, no import or export table and no entry point. */
SECTIONS
{
  .rsrc __image_base__ + __section_alignment__ : { *(.rsrc) *(SORT(.rsrc$*)) }
  /DISCARD/ : { *(*) }
}
