/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int p(int a)
{
int x;

x = a; 
return a;
}


int q(int a)
{
int r, x;

/*Undeclared ID used in assignment, declaration added by parser*/
r = a; 
return r;
}


int s(int a)
{
int x;

x = a; 
return 0/*output not defined, use 0*/;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 1 )  /* match argument count with main function */
	printf("%d\n", p(atoi(argv[0])));
else
	printf("Input Error: argument count does not match to main function p\n");
}