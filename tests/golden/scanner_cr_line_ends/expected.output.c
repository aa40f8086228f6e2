/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
/*Error: main function f not declared*/
}