" Vim syntax file for the vostrel language.
if exists('b:current_syntax')
  finish
endif

syntax iskeyword a-z,A-Z,48-57
syntax keyword vostrelConditional while do
syntax keyword vostrelKeyword begin end input output function main var
syntax match vostrelNumber '\<\d\+\>'
syntax match vostrelFunction '\<\a\w*\ze\s*(' contains=NONE
syntax match vostrelOperator '[-+*=<>]\|!='
syntax match vostrelError '[^ \t\na-zA-Z0-9()*+,;<=>!-]\|!\ze[^=]'

highlight default link vostrelConditional Conditional
highlight default link vostrelKeyword Keyword
highlight default link vostrelNumber Number
highlight default link vostrelFunction Function
highlight default link vostrelOperator Operator
highlight default link vostrelError Error

let b:current_syntax = 'vostrel'
