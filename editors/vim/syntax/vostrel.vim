" Vim syntax file for the vostrel language, written by gen_tokens from the
" token rows and the grammar: cmake --build BUILD --target editor_files
if exists('b:current_syntax')
  finish
endif

syntax iskeyword 48-57,65-90,97-122
syntax keyword vostrelConditional while do
syntax keyword vostrelKeyword begin end input output function main var
syntax match vostrelNumber '\<[0-9]\+\>'
syntax match vostrelFunction '\<[A-Za-z][0-9A-Za-z]*\ze[\t ]*\V(' contains=NONE
syntax match vostrelOperator '\V>=\|<=\|!=\|>\|<\|+\|-\|*\|='
syntax match vostrelError '[^\t\n !(-\-0-9;->A-Za-z]\|\V!\%(=\)\@!'

highlight default link vostrelConditional Conditional
highlight default link vostrelKeyword Keyword
highlight default link vostrelNumber Number
highlight default link vostrelFunction Function
highlight default link vostrelOperator Operator
highlight default link vostrelError Error

let b:current_syntax = 'vostrel'
